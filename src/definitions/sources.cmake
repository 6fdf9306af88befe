target_sources(kestrova_core PRIVATE
    ${KESTROVA_SRC}/definitions/ConnectionStrings.cpp
    ${KESTROVA_SRC}/definitions/DatabaseConnections.cpp
    ${KESTROVA_SRC}/definitions/frmConnectionString.cpp
    ${KESTROVA_SRC}/definitions/frmDatabaseConnection.cpp
    ${KESTROVA_SRC}/definitions/DataTypeMaps.cpp
    ${KESTROVA_SRC}/definitions/ForeignKeyReaders.cpp
    ${KESTROVA_SRC}/definitions/SchemaReaders.cpp
    ${KESTROVA_SRC}/definitions/DefinitionLifecycle.cpp
    ${KESTROVA_SRC}/definitions/DefinitionCreation.cpp
    ${KESTROVA_SRC}/definitions/frmDatabaseOpen.cpp
    ${KESTROVA_SRC}/definitions/frmCONList.cpp
    ${KESTROVA_SRC}/definitions/ValueSourceTables.cpp
)
