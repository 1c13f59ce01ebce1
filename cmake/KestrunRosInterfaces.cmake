# Generation of ROS 2 interface packages (.msg/.srv) into C layout and C++ bindings.
#
# kestrun_ros_interfaces(<target> PACKAGE <pkg> DEFINITIONS <pkg>/msg/A.msg <pkg>/srv/B.srv ...
#                        [DEPENDS <interface targets of other packages>...]
#                        [SCAN <definitions of other packages>...]
#                        [ROOT <dir>] [TYPES_PER_PART <n>])
#   Generates, under ROOT (default: the current binary dir), <pkg>/msg/A.h (C layout)
#   and <pkg>/msg/A.hpp (C++ binding) per definition, and builds three static libraries:
#   <pkg>__rosidl_generator_c (C records: member tables, create/destroy),
#   <pkg>__rosidl_typesupport_c (type-support handles) and <target> (the C++ bindings,
#   compiled in parts of TYPES_PER_PART definitions, default 30, and <pkg>::RegisterTypes()).
#   Nested types must be defined by the package itself, the packages of DEPENDS or SCAN.
#   A type used as a list element by any definition of the package, of DEPENDS or of
#   SCAN gets its list operations, so the package that defines an element type must
#   SCAN the definitions of the packages that use it.
#
# kestrun_ros_register_all(<target> PREFIX <name> NAMESPACE <ns> PACKAGES <interface targets>... [ROOT <dir>])
#   A library whose <ns>::RegisterAllRosTypes() (header <name>_register_all.h) registers
#   the packages in the given order; it links all of them.
#
# kestrun_ros_types_test(<name> PREFIX <name> INTERFACES <interface targets>... [SOURCES ...] [LIBS ...]
#                        [TYPES_PER_PART <n>])
#   A test binary instantiating the typed suite of tests/ros_types_test.h over every
#   record type of the packages (in parts of TYPES_PER_PART record types, default 40),
#   plus SOURCES, registered with CTest as one test.

find_package(Python3 COMPONENTS Interpreter REQUIRED)

set(KESTRUN_ROSGEN ${PROJECT_SOURCE_DIR}/codegen/generate_ros_interfaces.py)
file(GLOB KESTRUN_ROSGEN_FILES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/codegen/rosgen/*.py
  ${PROJECT_SOURCE_DIR}/codegen/rosgen/templates/*.tmpl)
list(FILTER KESTRUN_ROSGEN_FILES EXCLUDE REGEX "_test\\.py$")
list(APPEND KESTRUN_ROSGEN_FILES ${KESTRUN_ROSGEN})

function(kestrun_ros_interfaces target)
  cmake_parse_arguments(R "" "PACKAGE;ROOT;TYPES_PER_PART" "DEFINITIONS;DEPENDS;SCAN" ${ARGN})
  if(NOT R_PACKAGE OR NOT R_DEFINITIONS)
    message(FATAL_ERROR "kestrun_ros_interfaces(${target}): PACKAGE and DEFINITIONS are required")
  endif()
  if(NOT R_ROOT)
    set(R_ROOT ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(NOT R_TYPES_PER_PART)
    set(R_TYPES_PER_PART 30)
  endif()
  set(pkg ${R_PACKAGE})

  set(definitions)
  set(c_headers)
  set(cpp_headers)
  foreach(def IN LISTS R_DEFINITIONS)
    get_filename_component(abs ${def} ABSOLUTE)
    if(NOT EXISTS ${abs})
      message(FATAL_ERROR "kestrun_ros_interfaces(${target}): definition ${def} does not exist")
    endif()
    get_filename_component(stem ${abs} NAME_WE)
    get_filename_component(ext ${abs} LAST_EXT)
    get_filename_component(dir ${abs} DIRECTORY)
    get_filename_component(sub ${dir} NAME)
    if(NOT ext STREQUAL ".${sub}" OR NOT (sub STREQUAL "msg" OR sub STREQUAL "srv"))
      message(FATAL_ERROR "kestrun_ros_interfaces(${target}): ${def} must be a .msg in msg/ or a .srv in srv/")
    endif()
    list(APPEND definitions ${abs})
    list(APPEND c_headers ${R_ROOT}/${pkg}/${sub}/${stem}.h)
    list(APPEND cpp_headers ${R_ROOT}/${pkg}/${sub}/${stem}.hpp)
  endforeach()

  list(LENGTH definitions count)
  math(EXPR parts "(${count} + ${R_TYPES_PER_PART} - 1) / ${R_TYPES_PER_PART}")
  math(EXPR last "${parts} - 1")
  set(cpp_sources ${R_ROOT}/${pkg}/${pkg}__register_types.cc)
  foreach(k RANGE ${last})
    list(APPEND cpp_sources ${R_ROOT}/${pkg}/${pkg}__bindings_${k}.cc)
  endforeach()
  set(generator_c ${R_ROOT}/${pkg}/${pkg}__rosidl_generator_c.c)
  set(typesupport_c ${R_ROOT}/${pkg}/${pkg}__rosidl_typesupport_c.c)
  set(register_header ${R_ROOT}/${pkg}/register_types.hpp)

  # Definitions that nested types may come from: SCAN and those of DEPENDS (transitively).
  set(scan ${R_SCAN})
  set(dep_c_libs)
  foreach(dep IN LISTS R_DEPENDS)
    get_target_property(dep_pkg ${dep} KESTRUN_ROS_PACKAGE)
    if(NOT dep_pkg)
      message(FATAL_ERROR "kestrun_ros_interfaces(${target}): ${dep} is not an interface package target")
    endif()
    get_target_property(dep_defs ${dep} KESTRUN_ROS_ALL_DEFINITIONS)
    list(APPEND scan ${dep_defs})
    list(APPEND dep_c_libs ${dep_pkg}__rosidl_generator_c)
  endforeach()
  set(scan_abs)
  foreach(def IN LISTS scan)
    get_filename_component(abs ${def} ABSOLUTE)
    if(NOT EXISTS ${abs})
      message(FATAL_ERROR "kestrun_ros_interfaces(${target}): definition ${def} does not exist")
    endif()
    list(APPEND scan_abs ${abs})
  endforeach()
  list(REMOVE_DUPLICATES scan_abs)
  list(REMOVE_ITEM scan_abs ${definitions})

  add_custom_command(
    OUTPUT ${c_headers} ${cpp_headers} ${generator_c} ${typesupport_c} ${cpp_sources} ${register_header}
    COMMAND ${Python3_EXECUTABLE} ${KESTRUN_ROSGEN} package --package ${pkg} --root ${R_ROOT}
            --parts ${parts} --definitions ${definitions} --scan ${scan_abs}
    DEPENDS ${KESTRUN_ROSGEN_FILES} ${definitions} ${scan_abs}
    COMMENT "Generating the ROS interfaces of ${pkg}"
    VERBATIM)
  add_custom_target(${pkg}__generate DEPENDS ${c_headers} ${cpp_headers} ${generator_c} ${typesupport_c}
                                             ${cpp_sources} ${register_header})

  add_library(${pkg}__rosidl_generator_c STATIC ${generator_c} ${c_headers})
  target_include_directories(${pkg}__rosidl_generator_c PUBLIC ${R_ROOT})
  target_link_libraries(${pkg}__rosidl_generator_c PUBLIC kestrun_rosidl ${dep_c_libs})
  add_dependencies(${pkg}__rosidl_generator_c ${pkg}__generate)

  add_library(${pkg}__rosidl_typesupport_c STATIC ${typesupport_c})
  target_link_libraries(${pkg}__rosidl_typesupport_c PUBLIC ${pkg}__rosidl_generator_c)
  add_dependencies(${pkg}__rosidl_typesupport_c ${pkg}__generate)

  add_library(${target} STATIC ${cpp_sources} ${cpp_headers} ${register_header})
  target_link_libraries(${target} PUBLIC ${pkg}__rosidl_typesupport_c ${pkg}__rosidl_generator_c
                                         kestrun_ros_types kestrun_rosidl ${R_DEPENDS})
  add_dependencies(${target} ${pkg}__generate)

  set(all_definitions ${definitions})
  foreach(dep IN LISTS R_DEPENDS)
    get_target_property(dep_defs ${dep} KESTRUN_ROS_ALL_DEFINITIONS)
    list(APPEND all_definitions ${dep_defs})
  endforeach()
  list(REMOVE_DUPLICATES all_definitions)
  set_target_properties(${target} PROPERTIES
    KESTRUN_ROS_PACKAGE ${pkg}
    KESTRUN_ROS_DEFINITIONS "${definitions}"
    KESTRUN_ROS_ALL_DEFINITIONS "${all_definitions}")
endfunction()

function(kestrun_ros_register_all target)
  cmake_parse_arguments(R "" "PREFIX;NAMESPACE;ROOT" "PACKAGES" ${ARGN})
  if(NOT R_PREFIX OR NOT R_NAMESPACE)
    message(FATAL_ERROR "kestrun_ros_register_all(${target}): PREFIX and NAMESPACE are required")
  endif()
  if(NOT R_ROOT)
    set(R_ROOT ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(names)
  foreach(pkg_target IN LISTS R_PACKAGES)
    get_target_property(pkg ${pkg_target} KESTRUN_ROS_PACKAGE)
    list(APPEND names ${pkg})
  endforeach()
  set(outputs ${R_ROOT}/${R_PREFIX}_register_all.h ${R_ROOT}/${R_PREFIX}_register_all.cc)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} ${KESTRUN_ROSGEN} register-all --root ${R_ROOT} --prefix ${R_PREFIX}
            --namespace ${R_NAMESPACE} --packages ${names}
    DEPENDS ${KESTRUN_ROSGEN_FILES}
    COMMENT "Generating the registration of all ROS interface packages"
    VERBATIM)
  add_library(${target} STATIC ${outputs})
  target_include_directories(${target} PUBLIC ${R_ROOT})
  target_link_libraries(${target} PUBLIC ${R_PACKAGES})
endfunction()

function(kestrun_ros_types_test name)
  if(NOT KESTRUN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(R "" "PREFIX;TYPES_PER_PART" "INTERFACES;SOURCES;LIBS" ${ARGN})
  if(NOT R_TYPES_PER_PART)
    set(R_TYPES_PER_PART 40)
  endif()
  set(package_args)
  set(all_definitions)
  set(records 0)
  foreach(pkg_target IN LISTS R_INTERFACES)
    get_target_property(pkg ${pkg_target} KESTRUN_ROS_PACKAGE)
    get_target_property(defs ${pkg_target} KESTRUN_ROS_DEFINITIONS)
    list(APPEND package_args --package ${pkg} ${defs})
    list(APPEND all_definitions ${defs})
    foreach(def IN LISTS defs)
      if(def MATCHES "\\.srv$")
        math(EXPR records "${records} + 2")
      else()
        math(EXPR records "${records} + 1")
      endif()
    endforeach()
  endforeach()
  set(root ${CMAKE_CURRENT_BINARY_DIR}/${name}_parts)
  set(sources)
  if(records GREATER 0)
    math(EXPR parts "(${records} + ${R_TYPES_PER_PART} - 1) / ${R_TYPES_PER_PART}")
    math(EXPR last "${parts} - 1")
    foreach(k RANGE ${last})
      list(APPEND sources ${root}/${R_PREFIX}_types_test_${k}.cc)
    endforeach()
    add_custom_command(
      OUTPUT ${sources}
      COMMAND ${Python3_EXECUTABLE} ${KESTRUN_ROSGEN} types-test --root ${root} --prefix ${R_PREFIX}
              --test-header tests/ros_types_test.h --parts ${parts} ${package_args}
      DEPENDS ${KESTRUN_ROSGEN_FILES} ${all_definitions}
      COMMENT "Generating the typed ROS type suite ${name}"
      VERBATIM)
    # Hundreds of type instantiations: optimising them costs far more build
    # time than the tests could ever save.
    set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS -O0)
  endif()
  # One CTest entry for the whole binary: thousands of instantiated tests each
  # in a process of their own would cost far more than the tests themselves.
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/ros_types_test_support.cc ${R_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${R_INTERFACES} ${R_LIBS} kestrun_ros_cdr GTest::gtest GTest::gmock
                                        GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
endfunction()
