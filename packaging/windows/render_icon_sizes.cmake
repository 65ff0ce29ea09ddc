# cmake -DRSVG_CONVERT=… -DSVG=… -DOUTPUT_DIR=… -P render_icon_sizes.cmake
# Renders the application icon at the sizes Windows asks an .ico for.
foreach(size 16 20 24 32 40 48 64 256)
    execute_process(
        COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${OUTPUT_DIR}/icon-${size}.png ${SVG}
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
