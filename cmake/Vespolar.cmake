# Helpers shared by every source folder, test folder and benchmark.

# vespolar_add_library(<folder-target> [DEPS targets...] [EXCLUDE files...])
# Builds a static library from every .cpp, .h and .ui file of the calling folder
# (sub-folders included), leaving out the EXCLUDE files (names relative to the folder).
# Includes are written from src/: "data/Variable.h".
function(vespolar_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
        "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
        "${CMAKE_CURRENT_SOURCE_DIR}/*.ui"
        "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
    foreach(_excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM _sources "${CMAKE_CURRENT_SOURCE_DIR}/${_excluded}")
    endforeach()
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS "${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# vespolar_add_test(<name> SOURCES files... [LIBS targets...])
# A Qt Test executable run by CTest through the wrapper that gives it a fresh
# HOME, XDG_CONFIG_HOME and XDG_DATA_HOME and the offscreen platform.
function(vespolar_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/tests/support/WatchdogExit.cpp")
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE
        VESPOLAR_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata"
        VESPOLAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${name}
        COMMAND "${PROJECT_SOURCE_DIR}/tests/run-test" $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "VESPOLAR_LSAN_SUPPRESSIONS=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
        TIMEOUT 600)
endfunction()

# vespolar_add_tests_in_folder(LIBS targets...)
# One test executable per tst_*.cpp file of the calling folder, each linked
# with the given libraries.
function(vespolar_add_tests_in_folder)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
    foreach(_file IN LISTS _tests)
        get_filename_component(_name "${_file}" NAME_WE)
        file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
        string(REPLACE "/" "_" _prefix "${_rel}")
        string(REPLACE "-" "_" _prefix "${_prefix}")
        vespolar_add_test(${_prefix}_${_name} SOURCES "${_file}" LIBS ${ARG_LIBS})
    endforeach()
endfunction()

# vespolar_copy_resources(<executable-target>)
# Copies the pictures of src/resources/ into the "resources" folder beside the
# executable, where the program looks for them.
function(vespolar_copy_resources target)
    file(GLOB _pictures CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/resources/*.png")
    set(_copies)
    foreach(_picture IN LISTS _pictures)
        get_filename_component(_name "${_picture}" NAME)
        set(_copy "${CMAKE_CURRENT_BINARY_DIR}/resources/${_name}")
        add_custom_command(OUTPUT "${_copy}"
            COMMAND ${CMAKE_COMMAND} -E copy "${_picture}" "${_copy}"
            DEPENDS "${_picture}"
            VERBATIM)
        list(APPEND _copies "${_copy}")
    endforeach()
    add_custom_target(${target}_resources DEPENDS ${_copies})
    add_dependencies(${target} ${target}_resources)
endfunction()
