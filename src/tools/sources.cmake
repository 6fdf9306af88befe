kestrova_work_sources(
    ${KESTROVA_SRC}/tools/SchemaTree.cpp
    ${KESTROVA_SRC}/tools/TableStatistics.cpp
)
kestrova_form_sources(
    ${KESTROVA_SRC}/tools/frmDatabaseTree.cpp
    ${KESTROVA_SRC}/tools/frmTableStatistics.cpp
)
