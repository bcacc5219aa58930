# The saved fuzz corpus, replayed through the same entry function in the normal test run.
add_executable(datafile_corpus_replay ${CMAKE_SOURCE_DIR}/fuzz/CorpusReplay.cpp
                                      ${CMAKE_SOURCE_DIR}/fuzz/DataFileFuzzEntry.cpp)
target_link_libraries(datafile_corpus_replay PRIVATE pocketbell_engine pb_test_support)
add_test(NAME datafile_fuzz_corpus
         COMMAND datafile_corpus_replay ${CMAKE_SOURCE_DIR}/fuzz/corpus)
