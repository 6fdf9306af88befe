# The sweep: every control of every window pressed in each state. Each state runs in a process of
# its own and has a CTest entry of its own, so that the states run side by side.
set(sweep_target sweep_tst_sweep)
add_executable(${sweep_target} ${CMAKE_CURRENT_SOURCE_DIR}/sweep/tst_sweep.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/sweep/Sweeper.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sweep/SweepExpectations.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support/FormSupport.cpp)
target_link_libraries(${sweep_target} PRIVATE kestrova_core kestrova_testsupport Qt6::Test kestrova_ui
    kestrova_testing_ui)
kestrova_set_warnings(${sweep_target})
add_dependencies(${sweep_target} kestrova-xls-reader)

set(sweep_tests sweep_tst_sweep_lastresort)
add_test(NAME sweep_tst_sweep_lastresort COMMAND ${sweep_target} aThrowingSlotIsShownAndTheWindowGoesOn)
set(sweep_states
    "no definition"
    "definition without tables"
    "insert scenario, no rule selected"
    "insert scenario, table rule selected"
    "insert scenario, column with a text-file source selected"
    "insert scenario, column with a workbook source selected"
    "delete scenario"
    "yes: delete the definition"
    "yes: delete the scenario"
    "yes: delete the foreign-key settings"
    "yes: discard a change"
    "yes: delete the target data"
    "yes: replace a file"
    "yes: reset one foreign key"
    "yes: delete a table"
    "no: keep a table"
    "yes: delete a column"
    "no: keep a column"
    "yes: delete a connection"
    "no: keep a connection"
    "yes: delete a value-list category"
    "no: keep a value-list category"
    "yes: delete a conversion code"
    "no: keep a conversion code"
    "delete a value-list row"
    "yes: replace the test database"
    "no: keep the test database")
set(sweep_index 0)
foreach(state IN LISTS sweep_states)
    math(EXPR sweep_index "${sweep_index} + 1")
    add_test(NAME sweep_tst_sweep_state${sweep_index}
        COMMAND ${sweep_target} "everyControlLeavesTheProgramRunning:${state}")
    list(APPEND sweep_tests sweep_tst_sweep_state${sweep_index})
endforeach()
set_tests_properties(${sweep_tests} PROPERTIES
    LABELS sweep
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KESTROVA_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/fixtures;KESTROVA_RESOURCES=${PROJECT_SOURCE_DIR}/resources;KESTROVA_XLS_READER=$<TARGET_FILE:kestrova-xls-reader>")
