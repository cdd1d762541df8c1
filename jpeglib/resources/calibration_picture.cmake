# The calibration picture QCALIB (type JPEGDIB) of libzivojpeg.so: a 24-bit JPEG DIB file image
# of a generated photo-like picture, 1x1 sampling, its stream in the colour header template's
# segment order (COM, DQT, SOF0, DHT, DRI, SOS) without JFIF APP0. It is made at build time by the
# fixture toolkit's CLI; nothing of it is kept in the source tree. Included from the folder that
# creates the zivojpeg target, since a custom command's output belongs to its folder.
set(ZIVO_QCALIB_FILE ${CMAKE_CURRENT_BINARY_DIR}/resources/qcalib.bmp)
add_custom_command(
  OUTPUT ${ZIVO_QCALIB_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/resources
  COMMAND jpegenc --pattern photo --size 1024x768 --seed 11 --sampling 1x1,1x1,1x1
          --form dib-file --com "Zivo JPEG calibration picture" -o ${ZIVO_QCALIB_FILE}
  DEPENDS jpegenc
  COMMENT "Making the calibration picture QCALIB"
  VERBATIM)
zivo_add_resources(zivojpeg JPEGDIB QCALIB ${ZIVO_QCALIB_FILE})
