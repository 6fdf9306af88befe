target_sources(kestrova_core PRIVATE
    ${KESTROVA_SRC}/scenarios/RuleRows.cpp
    ${KESTROVA_SRC}/scenarios/modTTRandRTDmaintenance.cpp
    ${KESTROVA_SRC}/scenarios/modDTRmaintenance.cpp
    ${KESTROVA_SRC}/scenarios/modTestScenarioMaintenance.cpp
    ${KESTROVA_SRC}/scenarios/frmTSOSelectTables.cpp
)
