# The icon is a real stereogram of ours: three strips of zelvane-render's picture, holding both
# guide marks and the whole hidden Z, scaled without smoothing so the dots stay dots. The desktop
# entry and the web page both show it.
find_program(IMAGEMAGICK_CONVERT convert REQUIRED)

# The picture the icons are cut from, made with RENDER (a path or target file) and GLYPHS.
function(zelvane_icon_source output render glyphs)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${render} --glyphs ${glyphs} --seed 4711 --clean -o ${output} " Z "
    DEPENDS ${ARGN}
    VERBATIM)
endfunction()

function(zelvane_icon output source size)
  add_custom_command(OUTPUT ${output}
    COMMAND ${IMAGEMAGICK_CONVERT} ${source} -crop 320x320+106+0 +repage -filter point
            -resize ${size}x${size} -strip -define png:exclude-chunks=date,time ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
