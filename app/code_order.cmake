# Code layout of the morna executable. A game run executes about a third of morna's code
# (start-up and the frame), scattered over the whole file, and the kernel maps 64 KiB of the
# file around each page it touches, so nearly all of the code ends up resident. code-order.txt
# (written by tools/order-code) names the sections of the executed functions; a linker script
# fragment places them side by side at the start of the code.
#
# The fragment adds to the linker's own layout (INSERT) a .text that takes the listed sections
# first and then everything the default .text takes, in the default order; the default .text is
# left empty and dropped. So the program keeps one .text (valgrind reads function names from
# that section only), lines that are not code section names are skipped, and sections that no
# longer exist match nothing: a stale or missing list only makes the layout worse. Only morna
# (and the benchmark that times its frame) gets it: the tests and the sanitizer builds keep the
# plain layout, and linkers without INSERT (gold) link as before.

# The glob notices the list appearing or going; the configure dependency, its edits.
file(GLOB code_order_list CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/code-order.txt")
if(code_order_list AND NOT MORNA_SANITIZE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${code_order_list}")
  file(STRINGS "${code_order_list}" code_order_sections REGEX "^\\.text\\.[A-Za-z0-9_.]+$")
  list(TRANSFORM code_order_sections PREPEND "    *(")
  list(TRANSFORM code_order_sections APPEND ")")
  list(JOIN code_order_sections "\n" code_order_body)
  set(code_order_script "${CMAKE_CURRENT_BINARY_DIR}/code-order.ld")
  # What GNU ld's default script puts into .text.
  string(JOIN "\n" code_order_default_text
         "    *(.text.unlikely .text.*_unlikely .text.unlikely.*)"
         "    *(.text.exit .text.exit.*)"
         "    *(.text.startup .text.startup.*)"
         "    *(.text.hot .text.hot.*)"
         "    *(SORT(.text.sorted.*))"
         "    *(.text .stub .text.* .gnu.linkonce.t.*)"
         "    *(.gnu.warning)")
  set(code_order_head "SECTIONS\n{\n  .text :\n  {\n")
  set(code_order_tail "\n${code_order_default_text}\n  }\n}\nINSERT BEFORE .text;\n")
  # Written only when the text changes, so an unchanged list does not relink morna.
  file(CONFIGURE OUTPUT "${code_order_script}" @ONLY
       CONTENT "${code_order_head}${code_order_body}${code_order_tail}")
  include(CheckLinkerFlag)
  set(code_order_probe "${CMAKE_CURRENT_BINARY_DIR}/code-order-probe.ld")
  file(CONFIGURE OUTPUT "${code_order_probe}" @ONLY
       CONTENT "${code_order_head}    *(.text.main)${code_order_tail}")
  check_linker_flag(CXX "-Wl,-T,${code_order_probe}" MORNA_LINKER_INSERTS_TEXT)
  if(MORNA_LINKER_INSERTS_TEXT)
    set_property(GLOBAL PROPERTY MORNA_CODE_ORDER_SCRIPT "${code_order_script}")
  endif()
endif()

# Links `target` with the code layout, when there is one. Besides morna, the benchmark that
# runs the sample game in-process takes it, so that it times the layout morna has.
function(morna_code_order target)
  get_property(script GLOBAL PROPERTY MORNA_CODE_ORDER_SCRIPT)
  if(script)
    target_link_options(${target} PRIVATE "-Wl,-T,${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
  endif()
endfunction()

morna_code_order(morna)
