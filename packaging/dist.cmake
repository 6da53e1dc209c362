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
# SHA256SUMS.asc is the sums' detached, armoured OpenPGP signature.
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
