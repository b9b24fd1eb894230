# Regenerates each generated form and picture from its generator in tools/
# into OUT and compares it byte for byte with the committed one in forms/.
# A generator of one file takes the file to write, one of several files
# ("a,b") the folder to write them in.
# cmake -DPYTHON=... -DSOURCE=<source dir> -DOUT=<folder> -P GeneratedForms.cmake
set(generated
  "gen_matrixform.py:MatrixForm.ui"
  "gen_romcaster_form.py:RomcasterForm.ui"
  "make_about_picture.py:AboutPicture.png"
  "make_splash_pictures.py:QNTImage.bmp,ZLBImage.jpg")
file(MAKE_DIRECTORY ${OUT})
set(failed "")
foreach(entry IN LISTS generated)
  string(REPLACE ":" ";" pair ${entry})
  list(GET pair 0 generator)
  list(GET pair 1 forms)
  string(REPLACE "," ";" forms ${forms})
  list(LENGTH forms count)
  if(count EQUAL 1)
    set(destination ${OUT}/${forms})
  else()
    set(destination ${OUT})
  endif()
  # A file the generator does not write must not pass for one it wrote before.
  foreach(form IN LISTS forms)
    file(REMOVE ${OUT}/${form})
  endforeach()
  execute_process(COMMAND ${PYTHON} ${SOURCE}/tools/${generator} ${destination} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(APPEND failed "${generator} failed (${result})")
    continue()
  endif()
  foreach(form IN LISTS forms)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${form} ${SOURCE}/forms/${form}
                    RESULT_VARIABLE differs)
    if(differs)
      list(APPEND failed "forms/${form} differs from what tools/${generator} writes (${OUT}/${form})")
    else()
      message(STATUS "forms/${form}: as tools/${generator} writes it")
    endif()
  endforeach()
endforeach()
if(failed)
  list(JOIN failed "\n" text)
  message(FATAL_ERROR "${text}")
endif()
