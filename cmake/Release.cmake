# SPDX-License-Identifier: Apache-2.0
# The release this tree builds: its version is project(VERSION); its day and what it brings
# are here. Change all three together when releasing.
set(LUMIVANE_RELEASE_DATE 2026-12-15)  # YYYY-MM-DD
set(LUMIVANE_RELEASE_NOTES
  "First release."
  "Monitors Art-Net and sACN universes, pixels, channel scopes and devices."
  "Sends Art-Net test patterns, blackouts and pixel highlights."
  "Forwards every universe to a 3D visualiser over UDP.")

# The release day as RFC 5322 wants it in a Debian changelog ("Tue, 15 Dec 2026 00:00:00 +0000"),
# with the weekday worked out here (Sakamoto's rule) so the build needs no date program.
function(lumivane_rfc5322_date iso_date out_var)
  string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" matched "${iso_date}")
  if(NOT matched)
    message(FATAL_ERROR "LUMIVANE_RELEASE_DATE is not YYYY-MM-DD: ${iso_date}")
  endif()
  set(year ${CMAKE_MATCH_1})
  math(EXPR month "${CMAKE_MATCH_2}")  # math drops the leading zero that list(GET) indices dislike
  math(EXPR day "${CMAKE_MATCH_3}")
  set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
  math(EXPR index "${month} - 1")
  list(GET month_offsets ${index} offset)
  list(GET month_names ${index} month_name)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  list(GET weekday_names ${weekday} weekday_name)
  set(${out_var} "${weekday_name}, ${CMAKE_MATCH_3} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
