# Empty dependencies file for kuaishou-dl.
# This may be replaced when dependencies are built.
