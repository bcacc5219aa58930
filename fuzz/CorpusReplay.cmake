# The saved fuzz corpus, replayed through the same entry function in the normal test run.
add_executable(datafile_corpus_replay ${CMAKE_SOURCE_DIR}/fuzz/CorpusReplay.cpp
                                      ${CMAKE_SOURCE_DIR}/fuzz/DataFileFuzzEntry.cpp)
target_link_libraries(datafile_corpus_replay PRIVATE pocketbell_engine pb_test_support)
add_test(NAME datafile_fuzz_corpus
         COMMAND datafile_corpus_replay ${CMAKE_SOURCE_DIR}/fuzz/corpus)

# The iCalendar import's corpus, replayed the same way through its own entry function.
add_executable(ical_corpus_replay ${CMAKE_SOURCE_DIR}/fuzz/CorpusReplay.cpp
                                  ${CMAKE_SOURCE_DIR}/fuzz/IcalFuzzEntry.cpp)
target_compile_definitions(ical_corpus_replay PRIVATE PB_FUZZ_ENTRY=ImportIcalOnce)
target_link_libraries(ical_corpus_replay PRIVATE pocketbell_ical pb_test_support)
add_test(NAME ical_fuzz_corpus
         COMMAND ical_corpus_replay ${CMAKE_SOURCE_DIR}/fuzz/ical_corpus)
