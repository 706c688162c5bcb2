# The two commands of the README; tools/bv does the work.
.PHONY: run test bench setup build
run:
	tools/bv run
test:
	tools/bv test
bench:
	tools/bv bench
setup:
	tools/bv setup
build:
	tools/bv build
