# Run by CPack after each generator. It records in SHA256SUMS the packages the generator made, and
# the build's own beside them (the Windows installer). sums.py keeps what the other generators wrote
# there.
execute_process(
  COMMAND ${CPACK_RIDUCI_PYTHON} ${CPACK_RIDUCI_PACKAGING}/sums.py
          ${CPACK_PACKAGE_DIRECTORY} ${CPACK_PACKAGE_FILES} ${CPACK_RIDUCI_ALSO_SUMMED}
  COMMAND_ERROR_IS_FATAL ANY)
