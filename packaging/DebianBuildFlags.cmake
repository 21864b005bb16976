# Debian's build flags with every hardening feature (dpkg-buildflags,
# hardening=+all): stack protector, fortified functions, full RELRO with
# bindnow, PIE. The build type keeps its own optimisation and debug flags, and
# paths stay absolute (no -ffile-prefix-map: QFINDTESTDATA reads __FILE__).
# The sanitizer builds go without: fortified calls hide what they intercept.
option(ORDERQUERY_DEBIAN_FLAGS "Build with dpkg-buildflags, hardening=+all" ON)
if(ORDERQUERY_DEBIAN_FLAGS AND NOT ORDERQUERY_SANITIZE AND NOT ORDERQUERY_TSAN AND NOT ORDERQUERY_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  set(orderquery_debian_flags)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(value UNIX_COMMAND "${value}")
    list(FILTER value EXCLUDE REGEX "^-(g|O.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    list(JOIN value " " value)
    set(orderquery_debian_${kind} "${value}")
  endforeach()
  string(APPEND CMAKE_CXX_FLAGS " ${orderquery_debian_CPPFLAGS} ${orderquery_debian_CXXFLAGS}")
  foreach(kind EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${orderquery_debian_LDFLAGS}")
  endforeach()
  message(STATUS "Debian build flags: ${orderquery_debian_CPPFLAGS} ${orderquery_debian_CXXFLAGS} ${orderquery_debian_LDFLAGS}")
endif()
