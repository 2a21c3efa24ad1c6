@echo off
echo BATCH %1 %2 %3 %4 %5
