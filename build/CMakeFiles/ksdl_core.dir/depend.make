# Empty dependencies file for ksdl_core.
# This may be replaced when dependencies are built.
