# First editor's files (VXD) and their effect settings: synthetic files built by vxdfixture.h.
foreach(_t vxdtovxaconverter vxdeffects)
  kt_add_qtest(tst_${_t} SOURCES tst_${_t}.cpp vxdfixture.h converterfixture.h
    LIBS kt5_7_pte21_console)
endforeach()
