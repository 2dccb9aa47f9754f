 3 
 38 
 .5 
 1200 
 .6            4 
N
 89            0             350 
 4 
 8 
 8 
 1.59E-03 
 6.63E-05 
 4.775E-03 
-1 
 250 
 .6 
 6000 
 .7            2 
N
 90            .5            0 
 7 
 8 
 4.69E-06 
 6E-04 
 4.5E-03 
 3.52E-05 
-1 
 1800 
 .5 
 0 
N
 92            1             0 
 9 
 8 
 1.33E-05 
 3.2E-04 
 4.42E-06 
-1 
10 inch paper cone woofer - vented 45 litre box
4 inch midrange in its own enclosure
1 inch aluminium dome tweeter
Three-way floor standing - crossovers at 400 Hz and 3000 Hz
