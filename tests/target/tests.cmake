# The run's questions of the target, asked of the private servers through real runs.
kestrova_add_test(target tst_targetquestions_live)
target_include_directories(target_tst_targetquestions_live PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/generation
    ${CMAKE_CURRENT_SOURCE_DIR}/keys)
kestrova_add_test(target tst_keyfactsread_live)
target_include_directories(target_tst_keyfactsread_live PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/generation)
