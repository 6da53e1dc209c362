# Signs a Windows program or installer in place with Authenticode (SHA-256), when the builder
# gives a key, and only then:
#   RIDUCI_SIGN_PKCS12          the path of a PKCS#12 (.pfx) file holding the key and certificate
#   RIDUCI_SIGN_PASSWORD_FILE   the path of a file holding its password
#   RIDUCI_SIGN_TIMESTAMP_URL   optional: an RFC 3161 time-stamping service to countersign with
# They are read from the environment as the file is built, so that neither the password nor
# where it lies reaches the CMake cache, and osslsigncode reads the password from its file, so
# that it reaches no command line and no log. A key that cannot be used, or a time-stamping
# service that does not answer, fails the build and removes FILE, so that no unsigned or
# half-signed file passes for a signed one.
#
# Or, to rebuild a published release byte for byte without its key:
#   RIDUCI_SIGNATURES_FROM      the folder of the published release
# The signature of the same file there (RELEASED: the installer, or the zip that holds the
# program) is copied onto FILE, as reproducible Android builds copy theirs. osslsigncode attaches
# it only if it signs these very bytes, so a rebuild that differs from the release fails here.
#
# Usage: cmake -D FILE=PATH -D RELEASED=NAME -D OSSLSIGNCODE=PATH -P sign.cmake
if(NOT DEFINED ENV{RIDUCI_SIGN_PKCS12} AND NOT DEFINED ENV{RIDUCI_SIGNATURES_FROM})
  return()
endif()

function(fail)
  file(REMOVE_RECURSE ${FILE} ${FILE}.signed ${FILE}.published)
  string(JOIN "" why ${ARGV})
  message(FATAL_ERROR "Could not sign ${FILE}: ${why}")
endfunction()

if(NOT OSSLSIGNCODE)
  fail("osslsigncode is missing: apt-get install osslsigncode, then configure again")
endif()
if(DEFINED ENV{RIDUCI_SIGN_PKCS12} AND DEFINED ENV{RIDUCI_SIGNATURES_FROM})
  fail("RIDUCI_SIGN_PKCS12 and RIDUCI_SIGNATURES_FROM are both set: sign with a key, or copy the "
       "published signatures, not both")
endif()

if(DEFINED ENV{RIDUCI_SIGNATURES_FROM})
  get_filename_component(name ${FILE} NAME)
  set(published $ENV{RIDUCI_SIGNATURES_FROM}/${RELEASED})
  if(NOT EXISTS ${published})
    fail("the published release in $ENV{RIDUCI_SIGNATURES_FROM} has no ${RELEASED}")
  endif()
  set(work ${FILE}.published)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  if(RELEASED MATCHES "[.]zip$")
    # Only the program, from the folder the zip unpacks to: a downloaded zip is not trusted to
    # name a path that leaves the work folder.
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${published} OUTPUT_VARIABLE members
                    RESULT_VARIABLE status ERROR_QUIET)
    string(REGEX MATCH "(^|\n)(riduci-[^/\n]*/${name})(\n|$)" _ "${members}")
    set(member ${CMAKE_MATCH_2})
    if(NOT status EQUAL 0 OR NOT member OR member MATCHES "[.][.]")
      fail("${RELEASED} in $ENV{RIDUCI_SIGNATURES_FROM} holds no ${name} in its folder")
    endif()
    file(ARCHIVE_EXTRACT INPUT ${published} DESTINATION ${work} PATTERNS ${member})
    set(published ${work}/${member})
  endif()
  execute_process(COMMAND ${OSSLSIGNCODE} extract-signature -in ${published} -out ${work}/signature
                  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT status EQUAL 0)
    fail("${name} in the published ${RELEASED} carries no signature to copy:\n${said}")
  endif()
  # Whether the signature's certificates are to be trusted is for whoever runs the program to
  # decide, not for a rebuild; here they are taken as the signature gives them, beside the
  # system's, so that osslsigncode's check is of one thing: that it signs these bytes.
  execute_process(COMMAND openssl pkcs7 -inform DER -print_certs -in ${work}/signature
                  OUTPUT_VARIABLE chain RESULT_VARIABLE status ERROR_VARIABLE said)
  if(NOT status EQUAL 0)
    fail("the signature of ${name} in the published ${RELEASED} cannot be read:\n${said}")
  endif()
  set(trusted)
  if(EXISTS /etc/ssl/certs/ca-certificates.crt)
    file(READ /etc/ssl/certs/ca-certificates.crt trusted)
  endif()
  file(WRITE ${work}/trusted.pem "${trusted}${chain}")
  execute_process(
    COMMAND ${OSSLSIGNCODE} attach-signature -sigin ${work}/signature -CAfile ${work}/trusted.pem
            -TSA-CAfile ${work}/trusted.pem -in ${FILE} -out ${FILE}.signed
    RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
  file(REMOVE_RECURSE ${work})
  if(NOT status EQUAL 0)
    fail("the signature of ${name} in the published ${RELEASED} does not sign the ${name} built "
         "here, so the two differ: is this the release's commit?\n${said}")
  endif()
  file(RENAME ${FILE}.signed ${FILE})
  message(STATUS "Signed ${FILE} with the published ${RELEASED}'s signature")
  return()
endif()

if(NOT DEFINED ENV{RIDUCI_SIGN_PASSWORD_FILE})
  fail("RIDUCI_SIGN_PKCS12 is set, RIDUCI_SIGN_PASSWORD_FILE (the file with its password) is not")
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
if(NOT status EQUAL 0 AND said MATCHES "timestamping failed")
  fail("the time-stamping service $ENV{RIDUCI_SIGN_TIMESTAMP_URL} gave no time-stamp:\n${said}")
elseif(NOT status EQUAL 0)
  fail("osslsigncode refused the key in $ENV{RIDUCI_SIGN_PKCS12} (is the password in "
       "$ENV{RIDUCI_SIGN_PASSWORD_FILE} its own?):\n${said}")
endif()
file(RENAME ${FILE}.signed ${FILE})
message(STATUS "Signed ${FILE}")
