# Signs a Windows program or installer in place with Authenticode (SHA-256), when the builder
# gives a key, and only then:
#   RIDUCI_SIGN_PKCS12          the path of a PKCS#12 (.pfx) file holding the key and certificate
#   RIDUCI_SIGN_PASSWORD_FILE   the path of a file holding its password
#   RIDUCI_SIGN_TIMESTAMP_URL   optional: an RFC 3161 time-stamping service to countersign with
# They are read from the environment as the file is built, so that neither the password nor
# where it lies reaches the CMake cache, and osslsigncode reads the password from its file, so
# that it reaches no command line and no log. A key that cannot be used fails the build and
# removes FILE, so that no unsigned or half-signed file passes for a signed one.
#
# Usage: cmake -D FILE=PATH -D OSSLSIGNCODE=PATH -P sign.cmake
if(NOT DEFINED ENV{RIDUCI_SIGN_PKCS12})
  return()
endif()

function(fail)
  file(REMOVE ${FILE} ${FILE}.signed)
  string(JOIN "" why ${ARGV})
  message(FATAL_ERROR "Could not sign ${FILE}: ${why}")
endfunction()

if(NOT DEFINED ENV{RIDUCI_SIGN_PASSWORD_FILE})
  fail("RIDUCI_SIGN_PKCS12 is set, RIDUCI_SIGN_PASSWORD_FILE (the file with its password) is not")
endif()
if(NOT OSSLSIGNCODE)
  fail("osslsigncode is missing: apt-get install osslsigncode, then configure again")
endif()
foreach(variable RIDUCI_SIGN_PKCS12 RIDUCI_SIGN_PASSWORD_FILE)
  if(NOT EXISTS "$ENV{${variable}}")
    fail("${variable} names no file: $ENV{${variable}}")
  endif()
endforeach()

set(timestamp)
if(DEFINED ENV{RIDUCI_SIGN_TIMESTAMP_URL})
  set(timestamp -ts $ENV{RIDUCI_SIGN_TIMESTAMP_URL})
endif()
execute_process(
  COMMAND ${OSSLSIGNCODE} sign -pkcs12 $ENV{RIDUCI_SIGN_PKCS12} -readpass
          $ENV{RIDUCI_SIGN_PASSWORD_FILE} -h sha256 -n riduci ${timestamp} -in ${FILE}
          -out ${FILE}.signed
  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT status EQUAL 0)
  fail("osslsigncode refused the key in $ENV{RIDUCI_SIGN_PKCS12} (is the password in "
       "$ENV{RIDUCI_SIGN_PASSWORD_FILE} its own?), or the time-stamping service:\n${said}")
endif()
file(RENAME ${FILE}.signed ${FILE})
message(STATUS "Signed ${FILE}")
