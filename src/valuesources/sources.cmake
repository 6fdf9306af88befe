kestrova_work_sources(
    ${KESTROVA_SRC}/valuesources/modValueLists.cpp
)
kestrova_form_sources(
    ${KESTROVA_SRC}/valuesources/frmVLEMaintenance.cpp
    ${KESTROVA_SRC}/valuesources/frmVLESelect.cpp
    ${KESTROVA_SRC}/valuesources/frmCNVMaintenance.cpp
)
