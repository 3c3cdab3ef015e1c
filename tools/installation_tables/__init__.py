# Readable tables from which gen_installation.py writes the instrument's definition set.
