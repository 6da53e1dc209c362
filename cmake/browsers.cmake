# The browsers of the three engines the page is tested and measured in, each from Debian:
# chromium, firefox-esr, and WebKitGTK's MiniBrowser (libwebkit2gtk-4.1-0) driven through
# WebKitWebDriver (webkit2gtk-driver) in an Xvfb display (xvfb). Sets riduci_engines, the
# environment that names those found for web/test/support/engines.mjs, and riduci_engines_missing, the
# packages of those not.
find_program(CHROMIUM chromium)
find_program(FIREFOX firefox-esr)
find_program(WEBKIT_DRIVER WebKitWebDriver)
find_program(XVFB Xvfb)
file(GLOB riduci_minibrowser /usr/lib/*/webkit2gtk-4.1/MiniBrowser)

set(riduci_engines)
set(riduci_engines_missing)
if(CHROMIUM)
  list(APPEND riduci_engines RIDUCI_CHROMIUM=${CHROMIUM})
else()
  list(APPEND riduci_engines_missing chromium)
endif()
if(FIREFOX)
  list(APPEND riduci_engines RIDUCI_FIREFOX=${FIREFOX})
else()
  list(APPEND riduci_engines_missing firefox-esr)
endif()
if(WEBKIT_DRIVER AND XVFB AND riduci_minibrowser)
  list(GET riduci_minibrowser 0 riduci_minibrowser)
  list(APPEND riduci_engines RIDUCI_WEBKIT_DRIVER=${WEBKIT_DRIVER}
              RIDUCI_MINIBROWSER=${riduci_minibrowser})
else()
  list(APPEND riduci_engines_missing webkit2gtk-driver xvfb)
endif()
