target_sources(kestrova_core PRIVATE
    ${KESTROVA_SRC}/generation/RunState.cpp
    ${KESTROVA_SRC}/generation/Dialect.cpp
    ${KESTROVA_SRC}/generation/ValueSourceReading.cpp
    ${KESTROVA_SRC}/generation/modGenerateData.cpp
    ${KESTROVA_SRC}/generation/modColumnValues.cpp
    ${KESTROVA_SRC}/generation/modValueChecks.cpp
    ${KESTROVA_SRC}/generation/modSQLWriters.cpp
    ${KESTROVA_SRC}/generation/frmGenerateData.cpp
    ${KESTROVA_SRC}/generation/modValueSources.cpp
    ${KESTROVA_SRC}/generation/modCategoryValueSource.cpp
    ${KESTROVA_SRC}/generation/modInputConversion.cpp
    ${KESTROVA_SRC}/generation/modTextFileValueSource.cpp
    ${KESTROVA_SRC}/generation/modSpreadsheetValueSource.cpp
    ${KESTROVA_SRC}/generation/modOtherDatabaseValueSource.cpp
    ${KESTROVA_SRC}/generation/modStagingDatabase.cpp
    ${KESTROVA_SRC}/generation/modDeleteData.cpp
)
