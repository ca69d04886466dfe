# Runs the layer check on the planted tree and passes only when it fails there with exactly the
# planted violations, each named by file, line and layers.
#
#   cmake -DCHECK=<check_layers.cmake> -DPLANTED=<planted tree> -P expect_planted.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${PLANTED} -P ${CHECK}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "the layer check passed a tree with planted violations:\n${output}")
endif()

set(expected
    "engine2d/base/game.h:4: includes \"gridora/util/ztutils.h\": engine2d base includes gridora util: engine2d never includes gridora"
    "engine2d/media/scene.h:6: includes \"engine2d/scene/Director.h\": engine2d media includes scene, a higher layer"
    "gridora/engines/engine_layer.h:6: includes \"engine2d/base/Ref.h\": gridora engines includes engine2d base: util and engines use the standard library only"
    "gridora/host/driver.h:4: includes \"engine2d/testing/Driver.h\": gridora host includes engine2d testing, which only tests use"
    "gridora/play/launch.h:4: includes \"gridora/app/game_application.h\": gridora play includes launch, a higher layer"
    "gridora/util/upward.h:4: includes \"gridora/ui/zt_layer.h\": gridora util includes ui, a higher layer"
    "gridora/widgets/unnamed.h:4: includes \"gridora/ui/zt_layer.h\": gridora/widgets/unnamed.h is in no layer of the order"
    "7 of 15 includes break the layer order")
foreach(line IN LISTS expected)
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the layer check did not report\n  ${line}\nit said:\n${output}")
  endif()
endforeach()
# The files whose includes are all allowed must not be reported.
foreach(allowed IN ITEMS gridora/ui/in_order.h gridora/app/game_application.h)
  string(FIND "\n${output}" "\n${allowed}:" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the layer check reported the allowed includes of ${allowed}:\n${output}")
  endif()
endforeach()
message("the layer check caught every planted violation")
