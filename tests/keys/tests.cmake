# The key tests run scenarios through the generation fixtures.
foreach(name tst_keycapacity tst_keptvalues tst_keycounts tst_keptkeyvalues tst_tablekeys tst_tablekeys_mariadb
        tst_leftoutparts_live
        tst_keyguard tst_keynulls)
    kestrova_add_test(keys ${name})
    target_include_directories(keys_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/generation)
endforeach()
kestrova_add_test(keys tst_textcollation)
kestrova_add_test(keys tst_servercollations)
kestrova_add_test(keys tst_onekeyreasons)
