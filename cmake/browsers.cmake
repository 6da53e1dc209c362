# The browsers of the three engines the page is tested and measured in, each from Debian:
# chromium, firefox-esr, and WebKitGTK's MiniBrowser (libwebkit2gtk-4.1-0) driven through
# WebKitWebDriver (webkit2gtk-driver) in an Xvfb display (xvfb). Sets riduci_engines, the
# environment that names those found for the drivers in web/drive/; riduci_engine_chromium,
# riduci_engine_firefox and riduci_engine_webkit, the part of it that names each, so that a test
# can run in one; and riduci_engines_missing, the packages of those not found.
find_program(CHROMIUM chromium)
find_program(FIREFOX firefox-esr)
find_program(WEBKIT_DRIVER WebKitWebDriver)
find_program(XVFB Xvfb)
file(GLOB riduci_minibrowser /usr/lib/*/webkit2gtk-4.1/MiniBrowser)

set(riduci_engines_missing)
if(CHROMIUM)
  set(riduci_engine_chromium RIDUCI_CHROMIUM=${CHROMIUM})
else()
  list(APPEND riduci_engines_missing chromium)
endif()
if(FIREFOX)
  set(riduci_engine_firefox RIDUCI_FIREFOX=${FIREFOX})
else()
  list(APPEND riduci_engines_missing firefox-esr)
endif()
if(WEBKIT_DRIVER AND XVFB AND riduci_minibrowser)
  list(GET riduci_minibrowser 0 riduci_minibrowser)
  set(riduci_engine_webkit RIDUCI_WEBKIT_DRIVER=${WEBKIT_DRIVER}
                           RIDUCI_MINIBROWSER=${riduci_minibrowser})
else()
  list(APPEND riduci_engines_missing webkit2gtk-driver xvfb)
endif()
set(riduci_engines ${riduci_engine_chromium} ${riduci_engine_firefox} ${riduci_engine_webkit})
