# AutoMoc in an existing build folder keeps its old list of files to moc when a
# globbed target gains a header, and the link then fails; start its autogen afresh
# whenever the target's file list changes.
function(wvn_refresh_autogen name files)
  string(SHA1 digest "${files}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.files.sha1)
  if(EXISTS ${stamp})
    file(READ ${stamp} old)
  else()
    set(old "")
  endif()
  if(NOT old STREQUAL digest)
    file(REMOVE_RECURSE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen)
    file(WRITE ${stamp} ${digest})
  endif()
endfunction()

# One static library per layer; sources are every .cpp/.h under the layer's folders.
function(wvn_layer name)
  cmake_parse_arguments(L "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${L_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    # a layer without code yet still links
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no code yet\n")
    set(srcs ${stub})
  endif()
  wvn_refresh_autogen(${name} "${srcs}")
  qt_add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_DEPS})
  target_compile_definitions(${name} PUBLIC
    WVN_VERSION_NUMBER=1700 WVN_VERSION_TEXT="${PROJECT_VERSION}")
  wvn_unity(${name})
endfunction()

function(wvn_unity target)
  if(WVN_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${WVN_UNITY_BATCH})
  endif()
endfunction()

# The tests of one area (CTest label) share one executable, so each area costs one
# AutoMoc step and one link; CTest still runs every test class as its own process.
# A test file's own header lines say how it runs:
#   // test-label: db            the CTest label of its area (required)
#   // test-x11                  runs under Xvfb with the xcb platform (GL, real windows)
#   // test-dbus                 runs on a session bus of its own (dbus-run-session)
#   // test-timeout: 600         seconds, 300 when absent, times WVN_TEST_TIMEOUT_SCALE
# and its WVN_TEST_MAIN(Class) line names the class that CTest runs.
function(wvn_tests)
  set(areas)
  foreach(file ${ARGN})
    file(STRINGS ${file} head LIMIT_COUNT 12)
    set(label "")
    foreach(line ${head})
      if(line MATCHES "^// test-label: *([a-z0-9_-]+)")
        set(label ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(NOT label)
      message(FATAL_ERROR "${file}: first lines need '// test-label: <area>'")
    endif()
    list(APPEND areas ${label})
    list(APPEND files_${label} ${file})
  endforeach()
  list(REMOVE_DUPLICATES areas)
  # Every area's tests are compiled apart (the batches stay within an area, so a
  # file-local name need only be unique there) and linked into one executable:
  # one link and one copy of the program on disk instead of one per area. CTest
  # still runs each test class as its own process, labelled by its area.
  set(exe tests_wavenest)
  qt_add_executable(${exe} ${CMAKE_CURRENT_SOURCE_DIR}/tests_wavenest.cpp)
  target_link_libraries(${exe} PRIVATE wvn_testsupport Qt6::Test wvn_overlay
    wvn_app wvn_appplugin wvn_quillonplugin wvn_dev wvn_devplugin)
  # the tests make their keys and digests with OpenSSL itself (the program opens it on first use)
  target_link_libraries(${exe} PRIVATE OpenSSL::Crypto)
  # and use SQLite and the controls' style directly (the program opens SQLite on first
  # use, and leaves the controls to their QML plug-in)
  target_link_libraries(${exe} PRIVATE PkgConfig::SQLITE3 Qt6::QuickControls2)
  foreach(area ${areas})
    set(objs testobj_${area})
    wvn_refresh_autogen(${objs} "${files_${area}}")
    qt_add_library(${objs} OBJECT ${files_${area}})
    target_link_libraries(${objs} PRIVATE wvn_testsupport Qt6::Test)
    # an area whose tests reach the views (the shell's headers, or the controls'
    # style) compiles against the shell and its QML modules; the others keep to the
    # lower layers (and QGuiApplication's qApp)
    set(uses_app OFF)
    foreach(file ${files_${area}})
      file(STRINGS ${file} app_includes REGEX "^#include (\"app/|<QQuickStyle>)")
      if(app_includes)
        set(uses_app ON)
      endif()
    endforeach()
    if(uses_app)
      target_link_libraries(${objs} PRIVATE wvn_app wvn_appplugin wvn_quillonplugin wvn_dev wvn_devplugin
                            Qt6::QuickControls2)
    endif()
    # keeps the absolute build path out of the objects, so ccache hits across clones
    set_target_properties(${objs} PROPERTIES QT_TESTCASE_BUILDDIR ".")
    wvn_unity(${objs})
    foreach(file ${files_${area}})
      # a QML plugin's import defines one object per program (tests_wavenest.cpp
      # imports them all), so a file that imports one itself stays alone; so does a
      # file that undefines a macro before its includes (the headers see it only alone)
      file(STRINGS ${file} imports REGEX "^(Q_IMPORT_QML_PLUGIN|#undef )")
      if(imports)
        set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
    # an area whose tests reach the desktop lyric's process compiles against it
    foreach(file ${files_${area}})
      file(STRINGS ${file} overlay_includes REGEX "^#include \"overlay/")
      if(overlay_includes)
        target_link_libraries(${objs} PRIVATE wvn_overlay)
        break()
      endif()
    endforeach()
    target_sources(${exe} PRIVATE $<TARGET_OBJECTS:${objs}>)
    # "cmake --build build --target tests_<area>" builds the one executable
    add_custom_target(tests_${area})
    add_dependencies(tests_${area} ${exe})
    foreach(file ${files_${area}})
      wvn_test_register(${exe} ${area} ${file})
    endforeach()
  endforeach()
endfunction()

function(wvn_test_register exe area file)
  file(STRINGS ${file} head LIMIT_COUNT 12)
  set(T_X11 OFF)
  set(T_DBUS OFF)
  set(T_TIMEOUT 300)
  foreach(line ${head})
    if(line MATCHES "^// test-x11")
      set(T_X11 ON)
    elseif(line MATCHES "^// test-dbus")
      set(T_DBUS ON)
    elseif(line MATCHES "^// test-timeout: *([0-9]+)")
      set(T_TIMEOUT ${CMAKE_MATCH_1})
    endif()
  endforeach()
  file(STRINGS ${file} mains REGEX "^WVN_TEST_MAIN")
  if(NOT mains)
    message(FATAL_ERROR "${file}: no WVN_TEST_MAIN(Class) line")
  endif()
  get_filename_component(name ${file} NAME_WE)
  foreach(m ${mains})
    string(REGEX MATCH "\\( *([A-Za-z0-9_]+)" _ "${m}")
    set(cls ${CMAKE_MATCH_1})
    set(test ${name})
    list(LENGTH mains n)
    if(n GREATER 1)
      set(test ${name}_${cls})
    endif()
    if(T_X11)
      # an X server of its own (tests/support/own_display), so runs side by side never share one
      find_program(XVFB Xvfb REQUIRED)
      add_test(NAME ${test} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/own_display $<TARGET_FILE:${exe}> ${cls})
      set_tests_properties(${test} PROPERTIES RESOURCE_LOCK xvfb ENVIRONMENT "QT_QPA_PLATFORM=xcb")
    elseif(T_DBUS)
      # a bus of its own: tests running side by side each hold the player's bus name
      find_program(DBUS_RUN_SESSION dbus-run-session REQUIRED)
      add_test(NAME ${test} COMMAND ${DBUS_RUN_SESSION} -- $<TARGET_FILE:${exe}> ${cls})
      set_tests_properties(${test} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    else()
      add_test(NAME ${test} COMMAND ${exe} ${cls})
      set_tests_properties(${test} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
    # the limits catch a hang, never a slow machine: a loaded two-core runner takes
    # several times what a test takes alone
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${WVN_TEST_TIMEOUT_SCALE}")
    set_tests_properties(${test} PROPERTIES LABELS "${area}" TIMEOUT ${T_TIMEOUT})
    # QtTest's own limit per test function follows the test's
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${T_TIMEOUT}000")
    # A journey drives a program on a display, window manager and bus of its own; its
    # screenshots stay in journey-shots/. It drives this build's program unless
    # WAVENEST_PROGRAM names another (scripts/test names the release program). The program
    # draws with the system's GL under Xvfb: no leak check.
    if(area STREQUAL "journey")
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
        "WAVENEST_TEST_BUILD_PROGRAM=$<TARGET_FILE:wavenest>"
        "WAVENEST_JOURNEY_SHOTS=${CMAKE_BINARY_DIR}/journey-shots"
        "ASAN_OPTIONS=detect_leaks=0")
    endif()
  endforeach()
endfunction()
