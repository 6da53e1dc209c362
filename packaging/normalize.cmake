# Run by CPack after each generator, before the sums are written: makes its packages the same
# bytes on every machine that builds the same sources (normalize_package.py says how).
execute_process(
  COMMAND ${CPACK_RIDUCI_PYTHON} ${CPACK_RIDUCI_PACKAGING}/normalize_package.py
          $ENV{SOURCE_DATE_EPOCH} ${CPACK_PACKAGE_FILES} COMMAND_ERROR_IS_FATAL ANY)
