# Run by cpack's External generator in the cross build: packs what cpack staged into
# <package file name>.zip, its files in one folder, in the order of their names, each with the
# first time a ZIP archive can hold and no other stamp, so that two builds of the same source give
# the same bytes. (cpack's own ZIP generator writes each file's change time, which no build can fix.)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(zip "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip")
execute_process(
  COMMAND "${Python3_EXECUTABLE}" -c [[
import os, sys, zipfile
staged, folder, out = sys.argv[1:]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
    for name in sorted(os.listdir(staged)):
        entry = zipfile.ZipInfo(folder + "/" + name, date_time=(1980, 1, 1, 0, 0, 0))
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.create_system = 0
        with open(os.path.join(staged, name), "rb") as file:
            archive.writestr(entry, file.read(), compresslevel=9)
]] "${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_PACKAGE_FILE_NAME}" "${zip}"
  COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES "${zip}")
