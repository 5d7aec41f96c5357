# Finds a python3 that has xlrd and xlwt, the independent reader and writer the .xls tests and
# benchmark compare against, msoffcrypto (msoffcrypto-tool), which decrypts encrypted .xls for xlrd,
# openpyxl and xlsxwriter, the same for .xlsx, and stdnum, whose cn.ric the ID number tests
# compare against. A python3 earlier on PATH without them (a pyenv shim, a venv) is passed over.
function(employee_python_has_xlrd result candidate)
  execute_process(COMMAND "${candidate}" -c "import xlrd, xlwt, msoffcrypto, openpyxl, xlsxwriter, stdnum"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

find_program(EMPLOYEE_XLRD_PYTHON NAMES python3 VALIDATOR employee_python_has_xlrd
             DOC "python3 with xlrd, xlwt, msoffcrypto, openpyxl, xlsxwriter and stdnum")
if(NOT EMPLOYEE_XLRD_PYTHON)
  message(WARNING "No python3 with xlrd, xlwt, msoffcrypto, openpyxl, xlsxwriter and stdnum found; the spreadsheet tests will fail and the benchmarks cannot run")
  set(EMPLOYEE_XLRD_PYTHON "python3-with-xlrd-not-found")
endif()
