target_sources(kestrova_core PRIVATE
    ${KESTROVA_SRC}/platform/Array2D.cpp
    ${KESTROVA_SRC}/platform/Database.cpp
    ${KESTROVA_SRC}/platform/Errors.cpp
    ${KESTROVA_SRC}/platform/JetTypes.cpp
    ${KESTROVA_SRC}/platform/OdbcDatabase.cpp
    ${KESTROVA_SRC}/platform/OdbcSupport.cpp
    ${KESTROVA_SRC}/platform/Process.cpp
    ${KESTROVA_SRC}/platform/ScriptedUi.cpp
    ${KESTROVA_SRC}/platform/SqliteDatabase.cpp
    ${KESTROVA_SRC}/platform/SqliteSupport.cpp
    ${KESTROVA_SRC}/platform/SqlText.cpp
    ${KESTROVA_SRC}/platform/TextDecoding.cpp
    ${KESTROVA_SRC}/platform/UiService.cpp
    ${KESTROVA_SRC}/platform/Workbook.cpp
    ${KESTROVA_SRC}/platform/WorkbookZip.cpp
    ${KESTROVA_SRC}/platform/RecordsetModel.cpp
)
