 2 
 55 
 .62 
 3500 
 .7            4 
N
 88            0             500 
 3 
 5 
 8 
 5.63E-06 
 7.2E-04 
-1 
 1200 
 .55 
 0 
Y
 91            .75           0 
 6 
 8 
 7.2E-04 
 5.63E-06 
-1 
6.5 inch polypropylene woofer - sealed 14 litre box
1 inch soft dome tweeter
Two-way bookshelf with a 2nd order crossover at 2500 Hz
