# The tests of the phone book's printing, About box, text files and clipboard, in the phone-book
# dialog library's test program; included from its tests' CMakeLists.txt.
set(_io ${CMAKE_CURRENT_LIST_DIR})
target_sources(vlpbui32_tests PRIVATE ${_io}/pbclip_test.cpp ${_io}/pbmerge_test.cpp ${_io}/pbexchange_test.cpp
               ${_io}/pbiodialog_test.cpp ${_io}/pbiotest.rc)
target_link_libraries(vlpbui32_tests PRIVATE vlpbui_io winspool comdlg32)

# The second process of the clipboard tests.
add_executable(pbiopeer ${_io}/pbiopeer.cpp ${_io}/pbiotest.rc)
target_include_directories(pbiopeer PRIVATE ${_io})
target_link_libraries(pbiopeer PRIVATE vlpbui_io)
add_dependencies(vlpbui32_tests pbiopeer vltestprinter)
target_include_directories(vlpbui32_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
