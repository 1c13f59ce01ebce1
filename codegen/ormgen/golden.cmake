# Generates the records of one schema and compares the two files byte for
# byte with their goldens (MODE=check), or rewrites the goldens (MODE=update).
#
#   cmake -DPROTOC=<protoc> -DPLUGIN=<protoc-gen-kestrun-orm> [-DPARAMETER=<p>]
#         -DINCLUDES=<dir>|<dir>... -DPROTO=<path relative to the first dir>
#         -DOUT=<build dir> -DGOLDEN=<golden dir> -DMODE=check|update -P golden.cmake
string(REPLACE "|" ";" includes "${INCLUDES}")
set(include_args)
foreach(dir IN LISTS includes)
  list(APPEND include_args -I ${dir})
endforeach()
set(out_arg ${OUT})
if(PARAMETER)
  set(out_arg "${PARAMETER}:${OUT}")
endif()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(
  COMMAND ${PROTOC} --plugin=protoc-gen-kestrun-orm=${PLUGIN} --kestrun-orm_out=${out_arg} ${include_args} ${PROTO}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "protoc-gen-kestrun-orm failed on ${PROTO}: ${err}")
endif()

string(REGEX REPLACE "\\.proto$" "" stem ${PROTO})
get_filename_component(name ${stem} NAME)
foreach(ext .orm.h .orm.cc)
  set(got ${OUT}/${stem}${ext})
  set(want ${GOLDEN}/${name}${ext})
  if(MODE STREQUAL "update")
    file(COPY_FILE ${got} ${want})
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${got} ${want} RESULT_VARIABLE differs)
  if(differs)
    execute_process(COMMAND diff -u ${want} ${got} OUTPUT_VARIABLE diff)
    message(FATAL_ERROR "${got} differs from its golden ${want}; when the change is meant, rewrite the goldens "
                        "with the build target ormgen_update_golden and review their diff.\n${diff}")
  endif()
endforeach()
