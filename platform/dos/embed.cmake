# cmake -DINPUT=file -DOUTPUT=file.cpp -P embed.cmake: the bytes of INPUT as
# os2p::dos::kVdmRunImage.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
file(WRITE ${OUTPUT}
  "#include \"vdmrun_image.h\"\nnamespace os2p::dos {\n"
  "const unsigned char kVdmRunImage[] = {${bytes}};\n"
  "const std::size_t kVdmRunImageSize = ${size};\n}\n")
