# Empty dependencies file for ksdl_unit_tests.
# This may be replaced when dependencies are built.
