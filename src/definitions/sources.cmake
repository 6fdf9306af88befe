target_sources(kestrova_core PRIVATE
    ${KESTROVA_SRC}/definitions/ConnectionStrings.cpp
    ${KESTROVA_SRC}/definitions/DatabaseConnections.cpp
    ${KESTROVA_SRC}/definitions/frmConnectionString.cpp
    ${KESTROVA_SRC}/definitions/frmDatabaseConnection.cpp
    ${KESTROVA_SRC}/definitions/DataTypeMaps.cpp
    ${KESTROVA_SRC}/definitions/ForeignKeyReaders.cpp
    ${KESTROVA_SRC}/definitions/SchemaReaders.cpp
    ${KESTROVA_SRC}/definitions/DefinitionLifecycle.cpp
)
