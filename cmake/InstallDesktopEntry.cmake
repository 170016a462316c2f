# Writes the desktop entry at install time, so its Exec line names the program under the
# prefix actually installed to (cmake --install --prefix may differ from the configured
# one). Expects ZETTORA_DESKTOP_IN, ZETTORA_BINDIR, ZETTORA_APPSDIR and ZETTORA_STAGE_DIR.

set(bin "${ZETTORA_BINDIR}")
if(NOT IS_ABSOLUTE "${bin}")
  set(bin "${CMAKE_INSTALL_PREFIX}/${bin}")
endif()
set(apps "${ZETTORA_APPSDIR}")
if(NOT IS_ABSOLUTE "${apps}")
  set(apps "${CMAKE_INSTALL_PREFIX}/${apps}")
endif()

set(exec "${bin}/zettora")
if(exec MATCHES "[\r\n\t]")
  message(FATAL_ERROR "The install prefix holds a line break or tab; a desktop entry cannot name it: ${exec}")
endif()
# Exec quoting: inside double quotes \ " ` $ take a backslash; the value's own string
# escape then doubles every backslash; a literal % is written %%.
string(REPLACE "\\" "\\\\" quoted "${exec}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(ZETTORA_EXEC "\"${quoted}\"")

configure_file("${ZETTORA_DESKTOP_IN}" "${ZETTORA_STAGE_DIR}/zettora.desktop" @ONLY)
file(INSTALL DESTINATION "${apps}" TYPE FILE FILES "${ZETTORA_STAGE_DIR}/zettora.desktop")
