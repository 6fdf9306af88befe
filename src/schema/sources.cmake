kestrova_work_sources(
    ${KESTROVA_SRC}/schema/DefinitionRows.cpp
    ${KESTROVA_SRC}/schema/modReports.cpp
    ${KESTROVA_SRC}/schema/modVersionControl.cpp
)
kestrova_form_sources(
    ${KESTROVA_SRC}/schema/frmVersionControl.cpp
)
