kestrova_work_sources(
    ${KESTROVA_SRC}/schema/DefinitionRows.cpp
    ${KESTROVA_SRC}/schema/modReports.cpp
)
