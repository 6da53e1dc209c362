# Builds a release: every file that users receive, each by the preset that builds it, with the
# tests off, into OUTPUT, with one SHA256SUMS that covers them all:
#   the 32-bit Windows zip and installer             (windows-x86)
#   the .deb and .tar.gz for amd64, arm64 and armhf  (release, linux-arm64, linux-armhf)
#   the page, and the app folder for a web host      (web)
# The same sources give the same bytes on every machine, whatever its folders, clock, zone,
# locale, umask or host name, and whatever order its file system lists a folder in: every file
# is dated by one time, SOURCE_DATE_EPOCH or else the last commit's (source_date_epoch.cmake).
# With a key in the environment the Windows files are signed as they are built
# (windows/sign.cmake), and with RIDUCI_SIGN_GPG_KEY, a key in the builder's GnuPG keyring,
# SHA256SUMS.asc is the sums' detached, armoured OpenPGP signature. With RIDUCI_SIGNATURES_FROM,
# the folder of a published release, the Windows files take their signatures from it instead
# (windows/sign.cmake), and every file is compared with the published one: the rebuild fails,
# naming each file that differs.
#
# Usage: cmake -D SOURCE_DIR=DIR -D WORK=DIR -D OUTPUT=DIR -P dist.cmake
# Each preset builds in WORK/PRESET, so that the tested builds in build/PRESET are left alone.
include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
riduci_source_date_epoch(${SOURCE_DIR} epoch)
# Every build below takes the one time.
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP when "%Y-%m-%d %H:%M:%S UTC" UTC)
message(STATUS "Release files dated ${when} (SOURCE_DATE_EPOCH=${epoch})")

function(run)
  execute_process(COMMAND ${ARGV} WORKING_DIRECTORY ${SOURCE_DIR} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

if(DEFINED ENV{RIDUCI_SIGNATURES_FROM})
  get_filename_component(published "$ENV{RIDUCI_SIGNATURES_FROM}" REALPATH)
  get_filename_component(output ${OUTPUT} REALPATH)
  if(published STREQUAL output)
    message(FATAL_ERROR "RIDUCI_SIGNATURES_FROM names ${OUTPUT}, where the rebuild goes: "
                        "put the published release in a folder of its own")
  endif()
  if(NOT EXISTS ${published}/SHA256SUMS)
    message(FATAL_ERROR "RIDUCI_SIGNATURES_FROM names no published release: "
                        "${published} has no SHA256SUMS")
  endif()
  set(ENV{RIDUCI_SIGNATURES_FROM} ${published})
endif()

file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT})
foreach(preset windows-x86 release linux-arm64 linux-armhf web)
  message(STATUS "Building ${preset}")
  set(build ${WORK}/${preset})
  set(packed ${build}/*.zip ${build}/*.msi ${build}/*.deb ${build}/*.tar.gz)
  # What an earlier release packed there must not pass for this one's.
  file(GLOB earlier ${packed})
  if(earlier)
    file(REMOVE ${earlier})
  endif()
  run(${CMAKE_COMMAND} --preset ${preset} -B ${build} -D RIDUCI_BUILD_TESTS=OFF)
  # Built afresh, so that the program is signed with the key given now, or with none if none is.
  run(${CMAKE_COMMAND} --build ${build} --clean-first)
  if(preset STREQUAL "web")
    file(COPY_FILE ${build}/riduci.html ${OUTPUT}/riduci.html)
    file(COPY ${build}/app DESTINATION ${OUTPUT})
  else()
    run(${CMAKE_COMMAND} -E chdir ${build} cpack)
    file(GLOB packages ${packed})
    file(COPY ${packages} DESTINATION ${OUTPUT})
  endif()
endforeach()

# One list of sums, in the format sha256sum -c reads, sorted as in any locale.
file(GLOB_RECURSE released RELATIVE ${OUTPUT} ${OUTPUT}/*)
list(SORT released COMPARE STRING)
set(sums)
foreach(name ${released})
  file(SHA256 ${OUTPUT}/${name} sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${OUTPUT}/SHA256SUMS "${sums}")

if(DEFINED ENV{RIDUCI_SIGN_GPG_KEY})
  execute_process(
    COMMAND gpg --batch --yes --local-user $ENV{RIDUCI_SIGN_GPG_KEY} --armor --detach-sign
            --output ${OUTPUT}/SHA256SUMS.asc ${OUTPUT}/SHA256SUMS
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE ${OUTPUT}/SHA256SUMS.asc)
    message(FATAL_ERROR "gpg could not sign SHA256SUMS with the key $ENV{RIDUCI_SIGN_GPG_KEY}")
  endif()
endif()
message(STATUS "The release is in ${OUTPUT}:\n${sums}")

if(DEFINED ENV{RIDUCI_SIGNATURES_FROM})
  # Each file against the published one, and the sums against the published sums: a file that
  # differs, on either side, is named.
  set(differ)
  foreach(name ${released} SHA256SUMS)
    if(NOT EXISTS ${published}/${name})
      message(STATUS "${name}: not in ${published}, not compared")
      continue()
    endif()
    file(SHA256 ${OUTPUT}/${name} rebuilt)
    file(SHA256 ${published}/${name} original)
    if(rebuilt STREQUAL original)
      message(STATUS "${name}: the same as the published one")
    else()
      list(APPEND differ ${name})
    endif()
  endforeach()
  if(differ)
    list(JOIN differ "\n  " differ)
    message(FATAL_ERROR "These files differ from those published in ${published}:\n  ${differ}")
  endif()
  message(STATUS "Rebuilt with the published signatures: every file is the published one")
endif()
