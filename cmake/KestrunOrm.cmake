# Database records generated from schemas by protoc-gen-kestrun-orm
# (codegen/ormgen).
#
# kestrun_orm_library(<name>
#   PROTO_LIB <target>      the kestrun_proto_library group that holds PROTOS
#   PROTOS <rel.proto>...   schema files, relative to ROOT
#   [ROOT <dir>]            folder the PROTOS paths are relative to (default proto/)
#   [HOOKS <header>...]     headers (include paths) with conversion hook
#                           specialisations, included by every generated header
#   [SOURCES <file>...])    further sources of the library (hook definitions)
# builds a static library of <stem>.orm.h / <stem>.orm.cc, generated into the
# build tree next to protoc's C++ output.
function(kestrun_orm_library name)
  cmake_parse_arguments(O "" "PROTO_LIB;ROOT" "PROTOS;HOOKS;SOURCES" ${ARGN})
  if(NOT O_PROTO_LIB OR NOT O_PROTOS)
    message(FATAL_ERROR "kestrun_orm_library(${name}): PROTO_LIB and PROTOS are required")
  endif()
  if(NOT O_ROOT)
    set(O_ROOT ${KESTRUN_PROTO_ROOT})
  endif()
  set(param "")
  foreach(h IN LISTS O_HOOKS)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${h})
      message(FATAL_ERROR "kestrun_orm_library(${name}): missing hooks header ${PROJECT_SOURCE_DIR}/${h}")
    endif()
    string(APPEND param "hooks=${h},")
  endforeach()
  set(srcs)
  foreach(rel IN LISTS O_PROTOS)
    if(NOT EXISTS ${O_ROOT}/${rel})
      message(FATAL_ERROR "kestrun_orm_library(${name}): missing ${O_ROOT}/${rel}")
    endif()
    string(REGEX REPLACE "\\.proto$" "" stem ${rel})
    # In name order, as protoc names them in the dependency file (see
    # kestrun_proto_library).
    set(outs ${KESTRUN_PROTO_GEN_DIR}/${stem}.orm.cc ${KESTRUN_PROTO_GEN_DIR}/${stem}.orm.h)
    # The records depend on the imported schemas too (enum names, stored
    # messages): protoc lists them in a dependency file of this step's own.
    set(depfile ${KESTRUN_PROTO_GEN_DIR}/${stem}.orm.d)
    add_custom_command(
      OUTPUT ${outs}
      COMMAND protobuf::protoc
              --plugin=protoc-gen-kestrun-orm=$<TARGET_FILE:protoc-gen-kestrun-orm>
              --kestrun-orm_out=${param}:${KESTRUN_PROTO_GEN_DIR}
              --dependency_out=${depfile}
              -I ${O_ROOT} -I ${KESTRUN_PROTO_ROOT} -I ${KESTRUN_GOOGLEAPIS_DIR} -I ${Protobuf_INCLUDE_DIRS}
              ${O_ROOT}/${rel}
      DEPENDS ${O_ROOT}/${rel} protoc-gen-kestrun-orm protobuf::protoc
      DEPFILE ${depfile}
      COMMENT "protoc-gen-kestrun-orm ${rel}"
      VERBATIM)
    list(APPEND srcs ${outs})
  endforeach()
  add_library(${name} STATIC ${srcs} ${O_SOURCES})
  target_include_directories(${name} PUBLIC ${KESTRUN_PROTO_GEN_DIR} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${O_PROTO_LIB} kestrun_orm_record kestrun_orm_query kestrun_ormtype
                                       kestrun_pb_uuid)
endfunction()
