# The key tests run scenarios through the generation fixtures.
foreach(name tst_keycapacity tst_keptvalues tst_keycounts tst_keptkeyvalues tst_tablekeys tst_tablekeys_mariadb
        tst_leftoutparts_live tst_collationruns_live tst_serverkeys_live tst_keymessages_live
        tst_keyguard tst_keynulls tst_defaultsofeverytype_live tst_toldbeforetherun_live tst_guardreadsahead_live)
    kestrova_add_test(keys ${name})
    target_include_directories(keys_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/generation)
endforeach()
kestrova_add_test(keys tst_textcollation)
kestrova_add_test(keys tst_servercollations)
kestrova_add_test(keys tst_onekeyreasons)
# Each run into MariaDB reads its collation's weights at its start: the collations' runs are shared
# by processes side by side.
set(collation_shards 4)
get_test_property(keys_tst_collationruns_live ENVIRONMENT collation_environment)
foreach(shard RANGE 1 ${collation_shards})
    set(name keys_tst_collationruns_live)
    if(shard GREATER 1)
        set(name keys_tst_collationruns_live_${shard})
        add_test(NAME ${name} COMMAND keys_tst_collationruns_live)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS keys ENVIRONMENT "${collation_environment}"
        ENVIRONMENT_MODIFICATION "KESTROVA_COLLATION_SHARD=set:${shard}/${collation_shards};QTEST_FUNCTION_TIMEOUT=set:900000")
endforeach()
