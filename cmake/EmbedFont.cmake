# The text of the drawing surface is rendered from a font compiled into the program, so that the
# window and the headless mode draw the same glyphs on every machine.
set(ZANDREL_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "Font compiled into the program")
set(ZANDREL_FONT_SOURCE "${CMAKE_BINARY_DIR}/embedded_font.cpp")
add_custom_command(
  OUTPUT ${ZANDREL_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${ZANDREL_FONT_FILE} -DOUTPUT=${ZANDREL_FONT_SOURCE}
          -P ${CMAKE_SOURCE_DIR}/cmake/WriteByteArray.cmake
  DEPENDS ${ZANDREL_FONT_FILE} ${CMAKE_SOURCE_DIR}/cmake/WriteByteArray.cmake
  COMMENT "Embedding ${ZANDREL_FONT_FILE}")
