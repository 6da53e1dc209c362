# Run by CPack after each generator: records the packages it made, and the build's own beside
# them (the Windows installer), in SHA256SUMS beside them (sums.py, which keeps what the
# other generators wrote there).
execute_process(
  COMMAND ${CPACK_RIDUCI_PYTHON} ${CPACK_RIDUCI_PACKAGING}/sums.py
          ${CPACK_PACKAGE_DIRECTORY} ${CPACK_PACKAGE_FILES} ${CPACK_RIDUCI_ALSO_SUMMED}
  COMMAND_ERROR_IS_FATAL ANY)
