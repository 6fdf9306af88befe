kestrova_work_sources(
    ${KESTROVA_SRC}/options/OptionsRecord.cpp
)
kestrova_form_sources(
    ${KESTROVA_SRC}/options/frmOptions.cpp
)
