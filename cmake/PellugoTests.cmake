# pellugo_add_gtests(TARGET): registers a GoogleTest program's tests with
# CTest, each test on its own. A program built for another system (run
# through Wine) is registered as one test instead: starting it costs far
# more than its tests, and listing them would start it at build time.
function(pellugo_add_gtests target)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target})
  else()
    gtest_discover_tests(${target})
  endif()
endfunction()
