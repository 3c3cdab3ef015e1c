# Converters of earlier models' files: synthetic files built by converterfixture.h.
kt_add_qtest(tst_quarnfileconverter SOURCES tst_quarnfileconverter.cpp converterfixture.h
  LIBS kt5_7_pte21_console)
foreach(_t vxatoktvxaconverter vxbtovxaconverter vxctovxaconverter)
  kt_add_qtest(tst_${_t} SOURCES tst_${_t}.cpp converterfixture.h LIBS kt5_7_pte21_console)
endforeach()
