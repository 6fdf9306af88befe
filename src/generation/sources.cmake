target_sources(kestrova_core PRIVATE
    ${KESTROVA_SRC}/generation/modGenerateData.cpp
    ${KESTROVA_SRC}/generation/modColumnValues.cpp
    ${KESTROVA_SRC}/generation/modValueChecks.cpp
    ${KESTROVA_SRC}/generation/modSQLWriters.cpp
)
