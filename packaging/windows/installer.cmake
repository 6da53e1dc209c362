# Builds the Windows installer with wixl, the same bytes on every machine: the files it packs,
# its product code, its package code and its times all follow the sources, never the machine or
# the clock. Then signs it (release/sign.py), when the builder gives a key.
#
# Usage: cmake -D VERSION=X.Y.Z -D DESCRIPTION=TEXT -D OUTPUT=MSI -D PROGRAM=EXE -D FOLDER=DIR -D SOURCE_DIR=DIR
#              -D WIXL=PATH -D MSIINFO=PATH -D MSIBUILD=PATH -D PYTHON=PATH -D OSSLSIGNCODE=PATH
#              -P installer.cmake
# FOLDER holds riduci.wxs and the rest of what it installs: LEGGIMI.txt, LICENSE, riduci.ico.
include(${CMAKE_CURRENT_LIST_DIR}/../source_date_epoch.cmake)
riduci_source_date_epoch(${SOURCE_DIR} epoch)

# The cabinet inside dates each file by its modification time, so wixl packs copies dated by
# the epoch. Dates inside an MSI have no zone; wixl and msibuild read them in UTC.
set(files riduci.wxs LEGGIMI.txt LICENSE riduci.ico)
set(stage ${OUTPUT}.files)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})
foreach(name ${files})
  file(COPY_FILE ${FOLDER}/${name} ${stage}/${name})
endforeach()
file(COPY_FILE ${PROGRAM} ${stage}/riduci.exe)
list(APPEND files riduci.exe)
execute_process(COMMAND touch -d @${epoch} ${files} WORKING_DIRECTORY ${stage}
                COMMAND_ERROR_IS_FATAL ANY)
function(msitool)
  execute_process(COMMAND env TZ=UTC ${ARGV} WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The product code names this version of riduci to Windows, so it is the same for every build of
# it, and another for the next: a newer version still replaces an older one, through the upgrade
# code, which never changes. The package code names this very package, so it follows the sources'
# time as well. Both are name-based UUIDs in the upgrade code's namespace.
set(upgrade_code fb645653-338b-4317-b00e-45f0696c5efa)
string(UUID product_code NAMESPACE ${upgrade_code} NAME "riduci ${VERSION}" TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE ${upgrade_code} NAME "riduci ${VERSION} ${epoch}" TYPE SHA1
       UPPER)
msitool(${WIXL} --arch x86 -D Version=${VERSION} -D ProductCode=${product_code}
        -D UpgradeCode=${upgrade_code} "-D" "Description=${DESCRIPTION}" -D Program=riduci.exe -D Leggimi=LEGGIMI.txt
        -D Licence=LICENSE -D Icon=riduci.ico --output ${OUTPUT} riduci.wxs)

# The summary as wixl wrote it, but for the package code, its times, and the language: wixl
# declares every package US English, and Windows reads the language from the template.
execute_process(COMMAND ${MSIINFO} export ${OUTPUT} _SummaryInformation OUTPUT_VARIABLE summary
                COMMAND_ERROR_IS_FATAL ANY)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})  # the time string(TIMESTAMP) gives
string(TIMESTAMP when "%Y/%m/%d %H:%M:%S" UTC)
string(REGEX REPLACE "\n7\t[^\n]*" "\n7\tIntel;1040" summary "${summary}")
string(REGEX REPLACE "\n9\t[^\n]*" "\n9\t{${package_code}}" summary "${summary}")
string(REGEX REPLACE "\n(1[23])\t[^\n]*" "\n\\1\t${when}" summary "${summary}")
file(WRITE ${stage}/_SummaryInformation.idt "${summary}")
msitool(${MSIBUILD} ${OUTPUT} -i _SummaryInformation.idt)
file(REMOVE_RECURSE ${stage})

get_filename_component(name ${OUTPUT} NAME)
execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/release/sign.py --osslsigncode "${OSSLSIGNCODE}"
                        ${OUTPUT} ${name} COMMAND_ERROR_IS_FATAL ANY)
